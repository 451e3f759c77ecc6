/*
 * Replaces the run state, restores default settings and reseeds the draw generator.
 */
#include "controller_reset.h"

#include "controller/draws.h"
#include "controller/run_state.h"
#include "settings/settings.h"

void resetController() {
    runState = RunState{};
    settings().setDefaults();
    drawGenerator().seed();
}
