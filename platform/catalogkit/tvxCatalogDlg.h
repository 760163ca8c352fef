// The product catalogue's window and its current product: the planner chooses a product there,
// the commands of a module take it, and a module may attach a page of its own (a sub-dialog) that
// is told of every change of the chosen item.
#pragma once

#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/mfc/CDialog.h"

#include <functional>

namespace catalogkit {

class tvxCatalogCmds {
public:
    // The product chosen last in the catalogue; null when none is chosen or it is no longer in
    // the catalogues read.
    static tvxCatalogProduct* getCurCatalogProduct();
    // Chooses the product of the catalogue and article number; an empty article chooses none.
    static void setCurCatalogProduct(const CString& catalogKey, const CString& article);
};

// The catalogue window (modeless). A script chooses an item by setting "Katalog" (the catalogue
// key) and "Artikel" (an article number; empty for the catalogue itself, not a product) and
// pressing "Waehlen".
class tvxCatalogDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 2160;
    static constexpr int kIdCatalog = 2161;
    static constexpr int kIdArticle = 2162;
    static constexpr int kIdChoose = 2163;
    // Controls of the window that an attached page may hide.
    static constexpr int kIdDetails = 2165;
    static constexpr int kIdPreview = 2317;
    // The message the window sends its sub-dialog with the chosen item.
    static constexpr UINT kItemChangedMessage = 0x400 + 123;

    // The one window of the process, made on first use.
    static tvxCatalogDlg& instance();
    // Whether the window has been made (and not released).
    static bool exists();
    // Releases the window (at unload of the library).
    static void release();

    // Attaches a page: `notify` gets the chosen item (null for none) on each change, as the
    // window's message would bring it. A null page detaches.
    void setSubDialog(CWnd* page, std::function<void(const tvxCatalogItem*)> notify);
    CWnd* subDialog() const { return m_subDialog; }
    // Opens the window when it is not open.
    void show();
    // Chooses the item: a product becomes the current product; the page is told.
    void selectItem(const tvxCatalogItem* item);

    std::string dialogName() const override { return "tvxCatalogDlg"; }

private:
    tvxCatalogDlg();
    void onChoose();

    CWnd* m_subDialog = nullptr;
    std::function<void(const tvxCatalogItem*)> m_notify;
};

} // namespace catalogkit

using catalogkit::tvxCatalogCmds;
using catalogkit::tvxCatalogDlg;
