// Tests of CString: searching, slicing, editing, case, trimming, formatting and tokens.
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_map>

namespace {

// Runs string operations from tables of named rows, each pairing a lambda with the text or number
// it must give. One table compares text and the other compares indices, counts and orderings.
// Separate tests cover what needs state between calls: the position that Tokenize moves along,
// writes by index, and use as a hash key. Text is held as UTF-8, so lengths and indices are in
// bytes, while case changes, reversing and trimming must treat an umlaut as one character.
struct Case {
    const char* name;
    // The lambdas return a CString by value, so the result outlives the temporary that an
    // operation such as Trim was called on.
    std::function<CString()> run;
    const char* expected;
};

TEST(CString, TextOperationsGiveTheExpectedText)
{
    // Several umlaut rows fail if the code works byte by byte. In UTF-8 "ä" is C3 A4 and "ö" is C3
    // B6, so trimming the single bytes of "ä" would also eat the first byte of "ö". The signs "×"
    // (D7) and "÷" (F7) lie 0x20 apart, just like a capital and its small letter, so changing case
    // by a plain offset would turn one into the other. "ß" stays as it is in both directions.
    const Case cases[] = {
        {"Left within", [] { return CString("Heizung").Left(4); }, "Heiz"},
        {"Left beyond length", [] { return CString("Heiz").Left(10); }, "Heiz"},
        {"Left negative", [] { return CString("Heiz").Left(-1); }, ""},
        {"Right within", [] { return CString("Heizung").Right(3); }, "ung"},
        {"Right beyond length", [] { return CString("ab").Right(5); }, "ab"},
        {"Mid to end", [] { return CString("Heizung").Mid(4); }, "ung"},
        {"Mid with count", [] { return CString("Heizung").Mid(1, 3); }, "eiz"},
        {"Mid count past end", [] { return CString("Heizung").Mid(5, 10); }, "ng"},
        {"Mid start past end", [] { return CString("abc").Mid(7); }, ""},
        {"Mid negative start", [] { return CString("abc").Mid(-2, 2); }, "ab"},
        {"Replace text",
         [] {
             // Both pairs of dots are replaced as whole units, so two backslashes result and not
             // four.
             CString s("a..b..c");
             s.Replace("..", "\\");
             return s;
         },
         "a\\b\\c"},
        {"Replace by longer text keeps going",
         [] {
             // The search has to go on behind the inserted text. Looking again at the new "aa"
             // would find another "a" each time and never end; here three matches give six
             // letters.
             CString s("aaa");
             s.Replace("a", "aa");
             return s;
         },
         "aaaaaa"},
        {"Replace char",
         [] {
             CString s("a/b/c");
             s.Replace('/', '\\');
             return s;
         },
         "a\\b\\c"},
        {"Remove char",
         [] {
             CString s("1.234.567");
             s.Remove('.');
             return s;
         },
         "1234567"},
        {"Insert in the middle",
         [] {
             // Index 2 is the gap between "Ro" and "hr".
             CString s("Rohr");
             s.Insert(2, "XX");
             return s;
         },
         "RoXXhr"},
        {"Insert beyond the end appends",
         [] {
             // Index 9 lies past the length of 2; the character is appended directly, with no
             // padding in between.
             CString s("ab");
             s.Insert(9, 'c');
             return s;
         },
         "abc"},
        {"Delete one",
         [] {
             // Without a count, a single character is removed.
             CString s("abcd");
             s.Delete(1);
             return s;
         },
         "acd"},
        {"Delete past end",
         [] {
             // The count is cut to what is left: from index 2 there are two characters, not ten.
             CString s("abcd");
             s.Delete(2, 10);
             return s;
         },
         "ab"},
        {"Delete out of range",
         [] {
             // A start behind the end removes nothing and leaves the text as it was.
             CString s("abcd");
             s.Delete(9, 1);
             return s;
         },
         "abcd"},
        {"MakeUpper umlauts", [] { return CString("größe äöü").MakeUpper(); }, "GRÖßE ÄÖÜ"},
        {"MakeLower umlauts", [] { return CString("ÄÖÜ STRAßE").MakeLower(); }, "äöü straße"},
        {"MakeUpper leaves signs", [] { return CString("a×b÷c").MakeUpper(); }, "A×B÷C"},
        {"MakeReverse keeps umlauts whole", [] { return CString("aöb").MakeReverse(); }, "böa"},
        {"Trim blanks", [] { return CString(" \t Rohr \r\n").Trim(); }, "Rohr"},
        {"TrimLeft blanks", [] { return CString("  Rohr ").TrimLeft(); }, "Rohr "},
        {"TrimRight char", [] { return CString("12.500000").TrimRight('0'); }, "12.5"},
        {"TrimRight set", [] { return CString("path\\/\\").TrimRight("\\/"); }, "path"},
        {"TrimLeft set", [] { return CString("--==x-").TrimLeft("-="); }, "x-"},
        {"Trim umlaut set leaves other umlauts", [] { return CString("äöxäö").Trim("ä"); }, "öxäö"},
        {"Trim everything", [] { return CString("xxxx").Trim('x'); }, ""},
        {"SpanIncluding", [] { return CString("123abc").SpanIncluding("0123456789"); }, "123"},
        {"SpanIncluding none", [] { return CString("abc").SpanIncluding("0123456789"); }, ""},
        {"SpanExcluding", [] { return CString("key=value").SpanExcluding("=;"); }, "key"},
        {"SpanExcluding no stop", [] { return CString("keyvalue").SpanExcluding("=;"); },
         "keyvalue"},
        {"Format numbers and text",
         [] {
             CString s;
             s.Format("%s %d %.2f", "Etage", 3, 2.5);
             return s;
         },
         "Etage 3 2.50"},
        {"Format long result",
         [] {
             // The result is 300 characters long, 299 zeros and a 7, so formatting must size its
             // buffer by the result. The last three characters show that the end was not cut off.
             CString s;
             s.Format("%0300d", 7);
             return s.Right(3);
         },
         "007"},
        {"AppendFormat",
         [] {
             // The formatted text goes behind the existing "Nr. ", whereas Format replaces the
             // content.
             CString s("Nr. ");
             s.AppendFormat("%03d", 7);
             return s;
         },
         "Nr. 007"},
        {"Wide text becomes UTF-8", [] { return CString(L"Straße Ü"); }, "Straße Ü"},
        {"Repeated char", [] { return CString('-', 3); }, "---"},
        {"Null text is empty", [] { return CString(static_cast<const char*>(nullptr)); }, ""},
        {"Concatenation", [] { return CString("a") + "b" + CString("c") + 'd' + std::string("e"); },
         "abcde"},
    };
    // The trace adds the row's name to a failure message, since the rows share one assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary returned by run lives until the comparison is finished, so the pointer
        // from GetString stays valid for it.
        EXPECT_STREQ(c.run().GetString(), c.expected);
    }
}

// The counterpart for numbers. Rows that order two texts turn the sign of the comparison into 1 or
// 0, because the size of a nonzero result carries no meaning.
struct IntCase {
    const char* name;
    std::function<int()> run;
    int expected;
};

// Since Find and Mid both count bytes, a found index can be passed straight on: Find gives 3 for
// the "r" in "Mörtel", and Mid(3) then gives "rtel". Counting characters in one of them would
// shift the cut by one. A search that finds nothing gives -1, also when it starts at the end of
// the text.
TEST(CString, SearchesAndCountsGiveTheExpectedIndex)
{
    // "Mörtel" is M(0) ö(1,2) r(3) t(4) e(5) l(6): indices count bytes.
    const IntCase cases[] = {
        {"Find char", [] { return CString("a\\b\\c").Find('\\'); }, 1},
        {"Find char from index", [] { return CString("a\\b\\c").Find('\\', 2); }, 3},
        {"Find char start past end", [] { return CString("abc").Find('a', 3); }, -1},
        {"Find char missing", [] { return CString("abc").Find('x'); }, -1},
        {"Find text", [] { return CString("Heizung").Find("zung"); }, 3},
        {"Find text from index", [] { return CString("abab").Find("ab", 1); }, 2},
        {"Find after umlaut", [] { return CString("Mörtel").Find("r"); }, 3},
        {"Mid after Find stays consistent",
         [] { return CString("Mörtel").Mid(CString("Mörtel").Find("r")).Compare("rtel"); }, 0},
        {"Length counts bytes", [] { return CString("Mörtel").GetLength(); }, 7},
        {"ReverseFind", [] { return CString("C:\\a\\b.txt").ReverseFind('\\'); }, 4},
        {"ReverseFind missing", [] { return CString("abc").ReverseFind('.'); }, -1},
        {"FindOneOf", [] { return CString("key=val;x").FindOneOf(";="); }, 3},
        {"FindOneOf umlaut", [] { return CString("abü").FindOneOf("üx"); }, 2},
        {"FindOneOf none", [] { return CString("abc").FindOneOf("xyz"); }, -1},
        {"Replace count",
         [] {
             // The return value is the number of replacements, here the two dots, not the new
             // length.
             CString s("a.b.c");
             return s.Replace(".", "");
         },
         2},
        {"Replace empty old text",
         [] {
             // An empty search text counts as not found; matching it between the characters would
             // have no sensible end.
             CString s("abc");
             return s.Replace("", "x");
         },
         0},
        {"Remove count",
         [] {
             CString s("a b c");
             return s.Remove(' ');
         },
         2},
        {"Insert returns length",
         [] {
             // The new length is returned: two characters plus three.
             CString s("ab");
             return s.Insert(1, "xyz");
         },
         5},
        {"Compare equal", [] { return CString("abc").Compare("abc"); }, 0},
        {"Compare is case-sensitive", [] { return CString("abc").Compare("ABC") > 0 ? 1 : 0; }, 1},
        {"Compare shorter first", [] { return CString("ab").Compare("abc") < 0 ? 1 : 0; }, 1},
        {"CompareNoCase ASCII", [] { return CString("Heizung").CompareNoCase("HEIZUNG"); }, 0},
        {"CompareNoCase umlauts", [] { return CString("Größe").CompareNoCase("GRÖßE"); }, 0},
        {"CompareNoCase differs", [] { return CString("a").CompareNoCase("B") < 0 ? 1 : 0; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(CString, TokenizeWalksTokensAndSkipsEmptyOnes)
{
    // Leading, doubled and trailing separators yield no empty tokens. The blank is not in the
    // separator set, so it stays in " T-Stück".
    const CString text(";;Rohr;;Bogen; T-Stück;");
    int pos = 0;
    std::vector<std::string> tokens;
    // The end shows in pos, not in the token: pos is still valid after the last token and becomes
    // -1 with the call that finds none. Testing pos after that call keeps the last token in and
    // the empty result out.
    for (CString tok = text.Tokenize(";", pos); pos != -1; tok = text.Tokenize(";", pos))
        tokens.push_back(tok.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"Rohr", "Bogen", " T-Stück"}));
    EXPECT_EQ(pos, -1);

    int start = 0;
    EXPECT_STREQ(CString("a b").Tokenize(" ", start).GetString(), "a");
    // The token ends at the blank at index 1, and the position moves behind it to 2.
    EXPECT_EQ(start, 2);
    // A finished walk stays finished: starting from -1 gives an empty token and leaves -1 in
    // place.
    start = -1;
    EXPECT_TRUE(CString("a b").Tokenize(" ", start).IsEmpty());
    EXPECT_EQ(start, -1);
}

TEST(CString, ElementAccessOutOfRangeIsHarmless)
{
    CString s("abc");
    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s[std::size_t{1}], 'b');
    // Index 3 equals the length; reading there gives the zero character for both index types, as
    // does a negative index below.
    EXPECT_EQ(s[std::size_t{3}], '\0');
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    s.SetAt(0, 'x');
    // A write past the end is dropped and does not lengthen the text.
    s.SetAt(5, 'y');
    EXPECT_EQ(s, "xbc");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, ConvertsToWideAndServesAsMapKey)
{
    EXPECT_EQ(CString("Ärger €").toWide(), std::wstring(L"Ärger €"));
    // Use as a key of unordered_map needs a hash and an equality that agree for equal texts.
    std::unordered_map<CString, int> byName{{"Vorlauf", 1}, {"Rücklauf", 2}};
    EXPECT_EQ(byName.at(CString("Rücklauf")), 2);
    EXPECT_TRUE(CString("a") < CString("b"));
    // The pointer belongs to a temporary CString, so the characters are copied within the same
    // expression.
    EXPECT_EQ(static_cast<std::string>(static_cast<const char*>(CString("x"))), "x");
}

} // namespace
