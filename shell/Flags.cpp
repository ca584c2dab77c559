/*
 * Defines the three shared bytes once, so that including files link to the same storage.
 */
#include "shell/Flags.h"

unsigned char barsHidden = 0;
unsigned char adsStarted = 0;
unsigned char favoritesChanged = 0;
