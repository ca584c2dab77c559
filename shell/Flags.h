#pragma once

// Process-wide one-byte flags, 0 when the process starts. Plain bytes: they are read and written on the
// main thread only, so they need no lock and no atomic.

// The catalogue screens' bars are hidden by scrolling; shared by the feed, category, search, Explore and
// favourites screens.
extern unsigned char barsHidden;
// The advertising SDK has been started: set to 1 by either outcome of the remote advertising configuration
// and never reset; read by the feed screen's help button.
extern unsigned char adsStarted;
// The favourites store changed: set on every add and remove, cleared by the favourites screen on reload.
extern unsigned char favoritesChanged;
