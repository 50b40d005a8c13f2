// Which first-run hints the player has acted on, kept in the progress document; each hint shows
// until then.
#pragma once

struct FirstRunHints {
    // The first defeat's word on the stage arrows, with its offer of the retreat option.
    bool defeatAnswered = false;
    // An empty weapon slot's "+" and how to fill it, until a weapon is first fitted from the drawer.
    bool slotFitted = false;
    // An empty drawer's word on where weapons and parts come from, until the first draw in the Armory.
    bool armoryDrawn = false;

    bool operator==(const FirstRunHints&) const = default;
};
