// Anchors the brickmoor_game archive; its code comes from the folder object libraries.
