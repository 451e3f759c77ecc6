/*
 * Defines the shared record; constinit fails the build if a field's default needs run-time code.
 */
#include "controller/run_state.h"

constinit RunState runState{};
