#pragma once

namespace kit {

class PageFetcher;
class PageFetcherDelegate;
class PullToRefreshHeader;
class PullToRefreshHeaderDelegate;
class TextFieldCell;

}  // namespace kit
