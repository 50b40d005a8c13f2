// Fitting the strongest weapons: the five owned weapons with the most damage per second go into the
// five wall slots. The parts stay in their slots.
#pragma once

class EquipBest {
public:
    // A weapon among the best five keeps its slot; the others of the five go, strongest first, into
    // the slots left, in slot order. Ties keep a fitted weapon before one in no slot, then the older
    // (lower unique number). With fewer than five weapons the slots left over stay empty. The number of
    // slots whose weapon changed.
    static int Apply();
};
