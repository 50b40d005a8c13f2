// A row (or column) of a table view: a node that knows its index; the owner's content goes inside it as
// children, and the table reuses it for other indices.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class TableViewCell : public Node {
public:
    static constexpr int kInvalidIndex = -1;

    static TableViewCell* create();

    int getIdx() const { return idx_; }
    void setIdx(int idx) { idx_ = idx; }
    // Forgets the index; the table calls it when the cell leaves the visible range.
    virtual void reset() { idx_ = kInvalidIndex; }

private:
    int idx_ = kInvalidIndex;
};

}  // namespace eng
