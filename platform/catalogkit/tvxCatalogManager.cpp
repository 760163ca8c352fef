// The handler classes of catalogue nodes.
#include "platform/catalogkit/tvxCatalogManager.h"

#include <algorithm>
#include <cctype>

namespace catalogkit {
namespace {

std::string upper(const CString& text)
{
    std::string s = text.str();
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

tvxCatalogManager& tvxCatalogManager::instance()
{
    static tvxCatalogManager manager;
    return manager;
}

void tvxCatalogManager::setHandlerClassForNode(const CString& catalog, const CString& node,
                                               const CatalogRuntimeClass* handler)
{
    if (!handler)
        return;
    m_handlers[{upper(catalog), upper(node)}] = handler;
}

bool tvxCatalogManager::removeHandlerClassForNode(const CString& catalog, const CString& node,
                                                  const CatalogRuntimeClass* handler)
{
    const auto found = m_handlers.find({upper(catalog), upper(node)});
    if (found == m_handlers.end() || found->second != handler)
        return false;
    m_handlers.erase(found);
    return true;
}

const CatalogRuntimeClass* tvxCatalogManager::handlerClassForNode(const CString& catalog,
                                                                  const CString& node) const
{
    const auto found = m_handlers.find({upper(catalog), upper(node)});
    return found == m_handlers.end() ? nullptr : found->second;
}

std::unique_ptr<tvxCatalogProduct>
tvxCatalogManager::createProductForNode(const CString& catalog, const CString& node) const
{
    const CatalogRuntimeClass* handler = handlerClassForNode(catalog, node);
    if (!handler || !handler->create)
        return nullptr;
    return std::unique_ptr<tvxCatalogProduct>(handler->create());
}

} // namespace catalogkit
