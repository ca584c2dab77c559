#pragma once

#include <cstdio>
#include <string>
#include <vector>

// "tovix defaults read [KEY]" and "tovix defaults write KEY VALUE" on the standard user defaults, in the
// manner of the defaults tool. Returns the process's exit status.
int runDefaultsCommand(const std::vector<std::string>& words, std::FILE* out, std::FILE* err);
