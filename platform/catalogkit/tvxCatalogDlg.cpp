// The catalogue window and its current product.
#include "platform/catalogkit/tvxCatalogDlg.h"

#include <memory>

namespace catalogkit {
namespace {

struct CurrentProduct {
    CString key;
    CString article;
};

CurrentProduct& current()
{
    static CurrentProduct product;
    return product;
}

std::unique_ptr<tvxCatalogDlg>& window()
{
    static std::unique_ptr<tvxCatalogDlg> dialog;
    return dialog;
}

} // namespace

tvxCatalogProduct* tvxCatalogCmds::getCurCatalogProduct()
{
    const CurrentProduct& chosen = current();
    if (chosen.article.IsEmpty())
        return nullptr;
    // Looked up each time: the catalogues may have been read again since the choice.
    return tvxCatalogManager::instance().findProduct(chosen.key, chosen.article);
}

void tvxCatalogCmds::setCurCatalogProduct(const CString& catalogKey, const CString& article)
{
    current() = {catalogKey, article};
}

tvxCatalogDlg::tvxCatalogDlg() : CDialog(kTemplateId)
{
    SetWindowText("Produktkatalog");
    AddControl(kIdCatalog, "Katalog", mfc::ControlKind::Edit);
    AddControl(kIdArticle, "Artikel", mfc::ControlKind::Edit);
    AddControl(kIdChoose, "Waehlen", mfc::ControlKind::Button, "Wählen");
    AddControl(kIdDetails, "Details", mfc::ControlKind::Static);
    AddControl(kIdPreview, "Vorschau", mfc::ControlKind::Static);
    setClickHandler(kIdChoose, [this] { onChoose(); });
}

tvxCatalogDlg& tvxCatalogDlg::instance()
{
    std::unique_ptr<tvxCatalogDlg>& dialog = window();
    if (!dialog)
        dialog.reset(new tvxCatalogDlg());
    return *dialog;
}

bool tvxCatalogDlg::exists()
{
    return window() != nullptr;
}

void tvxCatalogDlg::release()
{
    std::unique_ptr<tvxCatalogDlg>& dialog = window();
    if (dialog && dialog->GetSafeHwnd())
        dialog->DestroyWindow();
    dialog.reset();
}

void tvxCatalogDlg::setSubDialog(CWnd* page, std::function<void(const tvxCatalogItem*)> notify)
{
    m_subDialog = page;
    m_notify = page ? std::move(notify) : nullptr;
}

void tvxCatalogDlg::show()
{
    if (!GetSafeHwnd())
        Create(kTemplateId);
    ShowWindow(5);
}

void tvxCatalogDlg::selectItem(const tvxCatalogItem* item)
{
    const auto* product = dynamic_cast<const tvxCatalogProduct*>(item);
    if (product)
        tvxCatalogCmds::setCurCatalogProduct(product->getKey(), product->getArtNr());
    else
        tvxCatalogCmds::setCurCatalogProduct(CString(), CString());
    if (m_notify)
        m_notify(item);
}

void tvxCatalogDlg::onChoose()
{
    CString key;
    CString article;
    GetDlgItemText(kIdCatalog, key);
    GetDlgItemText(kIdArticle, article);
    tvxCatalogManager& manager = tvxCatalogManager::instance();
    const tvxCatalogInfo* catalog = manager.findCatalogInfo(key);
    if (!catalog) {
        selectItem(nullptr);
        return;
    }
    if (article.IsEmpty()) {
        selectItem(&catalog->getRootItem());
        return;
    }
    selectItem(catalog->findProduct(article));
}

} // namespace catalogkit
