/*
 * Defines the one settings record shared across the program, zero-initialised.
 */
#include "config.h"

ConfigRecord g_config{};
