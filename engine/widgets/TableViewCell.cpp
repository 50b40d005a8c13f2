/*
 * Makes cells as autoreleased objects that start with no index.
 */
#include "engine/widgets/TableViewCell.h"

namespace eng {

TableViewCell* TableViewCell::create() {
    return createAutoreleased<TableViewCell>();
}

}  // namespace eng
