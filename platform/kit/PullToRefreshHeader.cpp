#include "platform/kit/PullToRefreshHeader.h"

#include "platform/kit/PullToRefreshHeaderDelegate.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace kit {

namespace {

// Everything sits in the strip of kLoadingInset points at the bottom, the part that stays in view
// while loading; the arrow reaches a little above it. The tops are distances up from the bottom edge.
constexpr float kStatusTop = 46;
constexpr float kStatusHeight = 20;
constexpr float kLastUpdatedTop = 26;
constexpr float kLastUpdatedHeight = 18;
constexpr float kArrowLeft = 25;
constexpr float kArrowBottomMargin = 4;
constexpr float kSpinnerTop = 40;

const ui::Color kTextColor = ui::Color::rgba(0.33f, 0.36f, 0.42f);

PullToRefreshHeader::DateSource& dateSource() {
    static PullToRefreshHeader::DateSource source;
    return source;
}

core::Date now() {
    if (auto& source = dateSource()) return source();
    using namespace std::chrono;
    return core::Date::fromUnixTime(duration<double>(system_clock::now().time_since_epoch()).count());
}

// "MM/dd/yy hh:mm a" in local time. The C locale's names keep "AM" and "PM" whatever the user's locale.
std::string formatted(core::Date date) {
    auto seconds = std::time_t(std::floor(date.unixTime()));
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%m/%d/%y %I:%M %p");
    return out.str();
}

// The image turned half a circle: there is no view transform to turn the arrow with.
std::shared_ptr<const ui::Image> turned(const ui::Image& image) {
    int width = image.pixelWidth(), height = image.pixelHeight();
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = image.pixel(width - 1 - x, height - 1 - y);
        }
    }
    return ui::Image::fromPixels(pixels.data(), width, height, std::size_t(width) * sizeof(std::uint32_t),
                                 image.scale());
}

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, const ui::Font& font) {
    auto label = ui::Label::create(frame);
    label->setFont(font);
    label->setTextColor(kTextColor);
    label->setShadowColor(ui::Color::white(1, 0.9f));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    return label;
}

void setTopInset(ui::ScrollView& scrollView, float top) {
    ui::EdgeInsets inset = scrollView.contentInset();
    inset.top = top;
    scrollView.setContentInset(inset);
}

bool pulledPastThreshold(const ui::ScrollView& scrollView) {
    return scrollView.contentOffset().y < -PullToRefreshHeader::kPullThreshold;
}

}  // namespace

std::shared_ptr<PullToRefreshHeader> PullToRefreshHeader::create(const std::shared_ptr<ui::ScrollView>& scrollView) {
    auto header = std::make_shared<PullToRefreshHeader>(scrollView, Private{});
    header->buildSubviews();  // a view takes subviews only once a shared_ptr holds it
    return header;
}

PullToRefreshHeader::PullToRefreshHeader(const std::shared_ptr<ui::ScrollView>& scrollView, Private)
    : View(scrollView ? ui::Rect(0, -scrollView->bounds().height(), scrollView->bounds().width(),
                                 scrollView->bounds().height())
                      : ui::Rect()),
      scrollView_(scrollView) {
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    setBackgroundColor(ui::Color::clear());
}

void PullToRefreshHeader::buildSubviews() {
    float width = bounds().width(), height = bounds().height();

    statusLabel_ = makeLabel({0, height - kStatusTop, width, kStatusHeight}, ui::Font::boldSystemFont(13));
    addSubview(statusLabel_);
    lastUpdatedLabel_ = makeLabel({0, height - kLastUpdatedTop, width, kLastUpdatedHeight}, ui::Font::systemFont(12));
    addSubview(lastUpdatedLabel_);

    arrow_ = ui::Image::named("arrow");
    if (arrow_) turnedArrow_ = turned(*arrow_);
    ui::Size arrowSize = arrow_ ? arrow_->size() : ui::Size{};
    arrowView_ = ui::ImageView::create(
        {kArrowLeft, height - kArrowBottomMargin - arrowSize.height, arrowSize.width, arrowSize.height});
    arrowView_->setImage(arrow_);
    addSubview(arrowView_);

    activityIndicator_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Gray);
    ui::Size spinner = activityIndicator_->frame().size;
    activityIndicator_->setFrame({kArrowLeft + std::round((arrowSize.width - spinner.width) / 2),
                                  height - kSpinnerTop, spinner.width, spinner.height});
    addSubview(activityIndicator_);

    show(State::Normal);
    refreshLastUpdated();
}

void PullToRefreshHeader::setDateSource(DateSource source) { dateSource() = std::move(source); }

void PullToRefreshHeader::setState(State state) {
    if (state == state_) return;
    bool wasLoading = state_ == State::Loading;
    show(state);
    auto scrollView = scrollView_.lock();
    if (!scrollView) return;
    if (state == State::Loading) {
        // A larger inset leaves content resting at its top where it is, under a hidden header: bring
        // the header into view, unless the finger holds the content.
        float y = scrollView->contentOffset().y;
        bool atTop = !scrollView->isDragging() && y <= scrollView->minimumContentOffset().y && y > -kLoadingInset;
        setTopInset(*scrollView, kLoadingInset);
        if (atTop) scrollView->setContentOffset({scrollView->contentOffset().x, -kLoadingInset});
    } else if (wasLoading) {
        setTopInset(*scrollView, 0);
    }
}

void PullToRefreshHeader::endLoading() {
    if (state_ != State::Loading) return;
    auto self = weak_from_this().lock();  // the delegate is asked for the date
    show(State::Normal);
    refreshLastUpdated();
    if (auto scrollView = scrollView_.lock()) {
        ui::View::animate(kEndLoadingDuration, [&] { setTopInset(*scrollView, 0); });
    }
}

void PullToRefreshHeader::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (state_ == State::Loading || !scrollView.isDragging()) return;
    show(pulledPastThreshold(scrollView) ? State::Pulling : State::Normal);
}

void PullToRefreshHeader::scrollViewDidEndDragging(ui::ScrollView& scrollView) {
    if (state_ != State::Pulling) return;
    if (!pulledPastThreshold(scrollView)) {  // a move that was not forwarded took it back
        show(State::Normal);
        return;
    }
    show(State::Loading);
    std::weak_ptr<PullToRefreshHeader> weak = std::static_pointer_cast<PullToRefreshHeader>(shared_from_this());
    // The spinner fades in with the inset: the block then lasts its whole duration even while the finger's
    // release keeps the scroll view from moving the offset inside it.
    activityIndicator_->setAlpha(0);
    ui::View::animate(
        kStartLoadingDuration,
        [&] {
            setTopInset(scrollView, kLoadingInset);
            activityIndicator_->setAlpha(1);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->requestRefresh();
        });
}

void PullToRefreshHeader::requestRefresh() {
    if (state_ != State::Loading) return;  // ended before the request went out: nothing to refresh under
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->didRequestRefresh(*this);
}

void PullToRefreshHeader::show(State state) {
    state_ = state;
    switch (state) {
        case State::Normal: statusLabel_->setText("Pull down to refresh..."); break;
        case State::Pulling: statusLabel_->setText("Release to refresh..."); break;
        case State::Loading: statusLabel_->setText("Loading..."); break;
    }
    arrowView_->setHidden(state == State::Loading);
    arrowView_->setImage(state == State::Pulling ? turnedArrow_ : arrow_);
    if (state == State::Loading) {
        activityIndicator_->startAnimating();
    } else {
        activityIndicator_->stopAnimating();
    }
}

void PullToRefreshHeader::refreshLastUpdated() {
    std::optional<core::Date> date;
    if (auto delegate = delegate_.lock()) date = delegate->dataSourceLastUpdated(*this);
    lastUpdatedLabel_->setText("Last Updated: " + formatted(date.value_or(now())));
}

}  // namespace kit
