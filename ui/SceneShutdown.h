// The end of a running game scene, for every program that starts one: the game, the tests, the
// benchmarks and the balance simulator.
#pragma once

// Stops the engine under a game scene in the order its parts depend on: the audio and HTTP workers
// post to the director's task queue, so they stop first; the popup manager holds the scene it was
// started on, so it goes before the director.
void ShutDownGameScene();
