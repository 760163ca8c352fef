// CArrayEx: the suite's array template, a CArray that grows by 8, searches and empties in place.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

#include <type_traits>
#include <utility>

// The comparison Find uses when the caller gives none: 0 when the element equals the value.
// Element types with their own idea of equality (records compared by one field) specialise it.
template <typename T> struct CArrayExCompare {
    static int compare(const T& element, const T& value) { return element == value ? 0 : 1; }
};

// Two doubles are equal when neither is less or greater than the other, so a NaN equals nothing.
template <> struct CArrayExCompare<double> {
    static int compare(const double& element, const double& value)
    {
        return (element < value || element > value || element != element || value != value) ? 1 : 0;
    }
};

template <> struct CArrayExCompare<CString> {
    static int compare(const CString& element, const CString& value)
    {
        return element.Compare(value);
    }
};

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArrayEx : public CArray<TYPE, ARG_TYPE> {
    using Base = CArray<TYPE, ARG_TYPE>;

public:
    using CompareFn = int (*)(const TYPE& element, const TYPE& value);

    CArrayEx() { SetSize(0, 8); }

    // Emptying a filled array keeps its buffer, so refilling it allocates nothing; emptying an
    // empty one releases the buffer.
    void SetSize(int newSize, int growBy = -1)
    {
        if (newSize == 0 && !this->IsEmpty()) {
            Base::SetSize(this->GetSize(), growBy);
            this->RemoveAt(0, this->GetSize());
            return;
        }
        Base::SetSize(newSize, growBy);
        if (newSize == 0)
            this->FreeExtra();
    }
    bool IsValidIndex(int index) const { return index >= 0 && index < this->GetSize(); }

    // The index of the first element from `start` upwards (or downwards to 0 when `reverse`)
    // that `compare` finds equal to `value` (null: the element type's comparison); -1 when
    // none does or `start` is no valid index.
    int Find(const TYPE& value, CompareFn compare = nullptr, int start = 0, int reverse = 0) const
    {
        if (!IsValidIndex(start))
            return -1;
        const auto equal = [&](int i) {
            const TYPE& element = this->GetAt(i);
            return (compare ? compare(element, value)
                            : CArrayExCompare<TYPE>::compare(element, value)) == 0;
        };
        if (reverse) {
            for (int i = start; i >= 0; --i)
                if (equal(i))
                    return i;
        } else {
            for (int i = start; i < this->GetSize(); ++i)
                if (equal(i))
                    return i;
        }
        return -1;
    }

    // Appends by moving, for element types that cannot be copied (owning pointers).
    using Base::Add;
    int Add(TYPE&& element) requires(!std::is_copy_constructible_v<TYPE>)
    {
        const int index = this->GetSize();
        Base::SetSize(index + 1);
        this->ElementAt(index) = std::move(element);
        return index;
    }

    void Swap(int a, int b)
    {
        if (IsValidIndex(a) && IsValidIndex(b) && a != b)
            std::swap(this->ElementAt(a), this->ElementAt(b));
    }
};
