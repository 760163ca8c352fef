// TvxKeyWordManager: turns a keyword prompt text into the shown prompt, the host's keyword list
// and a context menu.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

class CWnd;

// A text "prompt|CMD|<entry><entry>..." where each entry is
// "<internal|local|menu text|picture|virtual key>" (fields from the third on may be missing)
// or "<SEPARATOR>" (a menu separator). The local name is what the user types and what the host
// hands back; an entry without one is offered in the menu only. The menu shows the menu text,
// else the local name, else the internal name.
class TvxKeyWordManager {
public:
    struct Entry {
        CString internal;
        CString local;
        CString menuText;
        int picture = -1;   // menu picture index, -1 for none
        int virtualKey = 0; // key that picks the entry, 0 for none
        bool separator = false;
    };

    explicit TvxKeyWordManager(bool active = true);

    // Parses the text; the flag and the window are accepted as callers pass them. Returns the
    // number of keyword entries (separators not counted).
    int init(const CString& text, bool flag = true, CWnd* window = nullptr);

    // The part before "|CMD|" (the whole text when there is none).
    const CString& getPrompt() const { return m_prompt; }
    // The local names separated by blanks, for the host's keyword input.
    const CString& getKeyWordList() const { return m_keyWordList; }
    int getKeyWordCount() const;
    // Keyword entries by index (separators skipped); empty beyond the end.
    CString getInternalKeyWordAt(int index) const;
    CString getLocalKeyWordAt(int index) const;
    // The internal name of the entry whose local (or internal) name is `keyWord`, ignoring case;
    // empty when none.
    CString getInternalKeyWord(const CString& keyWord) const;
    // The internal name of the entry picked by a virtual key; empty when none.
    CString getKeyWordForVirtualKey(int virtualKey) const;
    const std::vector<Entry>& entries() const { return m_entries; }

    // Shows the menu and returns the internal name of the chosen entry, empty when none was
    // chosen. Headless, the menu is printed on the command line and answered with a keyword.
    CString getCommandFromContextMenu(int position = 1);
    // The line that tells the user how to reach the menu.
    CString getContextMenuHint() const;

    bool isActive() const { return m_active; }
    void deActivateMe() { m_active = false; }

    // Makes any text usable as an internal keyword: bytes other than letters, digits, '_' and
    // '-' become "~" and two hex digits. DecodeKeyWord reverses it.
    static CString EncodeKeyWord(const CString& text);
    static CString DecodeKeyWord(const CString& text);

private:
    const Entry* keyWordEntry(int index) const;

    bool m_active;
    CString m_prompt;
    CString m_keyWordList;
    std::vector<Entry> m_entries;
};
