#pragma once

#include <cstddef>

#include "dtc/TroubleCodeRow.h"

namespace kvx {

// The list dialog's side of TroubleCodeList: told of every row as it is
// appended, whenever the fields (the count) are to be shown again, and when
// the freeze frame changes.
class TroubleCodeListObserver {
public:
    virtual ~TroubleCodeListObserver() = default;
    virtual void rowAppended(std::size_t index, const TroubleCodeRow& row) = 0;
    virtual void fieldsChanged() = 0;
    // The freeze frame (TroubleCodeList::freezeFrame) is new or has more values.
    virtual void freezeFrameChanged() {}
};

}  // namespace kvx
