/*
 * Answers with the installed link, or with one shared default link while none is installed.
 */
#include "catalogue/ProfileLink.h"

namespace {

const ProfileLink* installed = nullptr;

}  // namespace

const ProfileLink& ProfileLink::current() {
    static const ProfileLink defaults;
    return installed ? *installed : defaults;
}

void ProfileLink::install(const ProfileLink* link) {
    installed = link;
}
