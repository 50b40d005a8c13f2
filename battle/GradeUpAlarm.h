// The grade-up alarm of owned weapons and parts: an item can be graded up when enough free items
// (in no slot) of the grade table's main and sub material grades are owned. Sets each item's alarm
// and tells whether any is set. Items at the top grade cannot be graded up and never alarm.
#pragma once

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefVector.h"

class GradeUpAlarm {
public:
    static bool check(const eng::RefVector<InfoAmmo>& items);
    static bool check(const eng::RefVector<InfoPart>& items);
};
