/*
 * Keeps one non-owning pointer, which each install call replaces.
 */
#include "ui/PopupList.h"

namespace {
PopupList* current = nullptr;
}  // namespace

void PopupList::install(PopupList* list) {
    current = list;
}

PopupList* PopupList::installed() {
    return current;
}
