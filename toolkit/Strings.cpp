// String lists and their text form.
#include "Strings.h"

#include <stdexcept>

namespace dduv {

int TStrings::Add(const std::string& S) {
    // Taken before the insertion, since the old count is the new item's index.
    const int index = Count();
    Insert(index, S);
    return index;
}

int TStrings::IndexOf(const std::string& S) const {
    for (int i = 0; i < Count(); ++i)
        if (Get(i) == S) return i;
    return -1;
}

// The last line gets its break too, so SetText restores the same list unless an item itself
// contains CR or LF.
std::string TStrings::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

// A break at the very end adds no empty line, but adjacent breaks do: "a\r\n\nb" gives "a", "" and
// "b".
void TStrings::SetText(const std::string& S) {
    Clear();
    size_t start = 0;
    const size_t n = S.size();
    while (start < n) {
        size_t end = S.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            Add(S.substr(start));
            break;
        }
        Add(S.substr(start, end - start));
        // CR LF is one break; a lone CR or a lone LF is one break too.
        start = end + ((S[end] == '\r' && end + 1 < n && S[end + 1] == '\n') ? 2 : 1);
    }
}

void TStrings::Assign(const TPersistent& Source) {
    // Without this check, Clear below would empty the source before it is copied.
    if (&Source == this) return;
    const auto* src = dynamic_cast<const TStrings*>(&Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    Clear();
    for (int i = 0; i < src->Count(); ++i) Add(src->Get(i));
}

void TStringList::Insert(int Index, const std::string& S) {
    // Index equal to Count() is valid and appends, which Add relies on.
    if (Index < 0 || Index > Count()) throw std::out_of_range("List index out of bounds");
    FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw std::out_of_range("List index out of bounds");
    FItems.erase(FItems.begin() + Index);
}

}  // namespace dduv
