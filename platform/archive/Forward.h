/*
 * Declares the archive types for headers that need only their names.
 */
#pragma once

namespace archive {

class ZipExtractor;
struct ZipLimits;
class ZipEntryName;

}  // namespace archive
