/*
 * Forward declarations for code that needs only pointers or references.
 */
#pragma once

namespace kit {

class PageFetcher;
class PageFetcherDelegate;
class PullToRefreshHeader;
class PullToRefreshHeaderDelegate;
class TextFieldCell;
class LoginSheet;

}  // namespace kit
