// The connection commands on the desktop: the rigid-connection page and the buttons that paste
// the connection commands.
#pragma once

#include "platform/mfc/CString.h"

namespace plantools::connect {

// Puts the command on the host's command line; it runs when the host reads it. Desktop items
// never run a tool themselves.
void pasteCommand(const char* command);

// The handler of the connection items: pastes the command of the item's name; nothing for an
// item it does not know.
void onConnectionItem(CString itemName);
// The command an item pastes; null for an item that is not a connection item.
const char* connectionItemCommand(const CString& itemName);

// The pipe-line items (the page's header and the rigid-line button): LEITUNG without line-end
// symbols.
void onPipeLineItem(CString itemName);

} // namespace plantools::connect
