#include "catalogue/CatalogueBars.h"

#include "shell/Flags.h"
#include "shell/UITabBarControllerHidable.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <cmath>

CatalogueBars::Change CatalogueBars::changeDueToScroll(const ui::ScrollView& scrollView, float startContentOffset,
                                                       float& lastContentOffset) {
    const float y = scrollView.contentOffset().y;
    const float step = lastContentOffset - y;
    lastContentOffset = y;
    if (!scrollView.isTracking() || std::abs(std::trunc(step)) < kBarStep) return Change::None;
    return startContentOffset - y < 0 ? Change::Hide : Change::Show;
}

void CatalogueBars::hide(ui::ViewController& screen) {
    if (barsHidden) return;
    ui::View::beginAnimations();
    barsHidden = 1;
    setTabBarHidden(screen.tabBarController(), true, true);
    if (auto navigation = screen.navigationController()) navigation->setNavigationBarHidden(true, true);
    ui::View::commitAnimations();
}

void CatalogueBars::show(ui::ViewController& screen, bool force) {
    if (!force && !barsHidden) return;
    ui::View::beginAnimations();
    barsHidden = 0;
    setTabBarHidden(screen.tabBarController(), false, true);
    if (auto navigation = screen.navigationController()) navigation->setNavigationBarHidden(false, true);
    ui::View::commitAnimations();
}

std::shared_ptr<ui::Label> CatalogueBars::titleLabel(const std::shared_ptr<ui::NavigationController>& navigation,
                                                     std::string text) {
    const ui::Size barSize = navigation ? navigation->navigationBar()->frame().size : ui::Size{};
    auto label = ui::Label::create(ui::Rect(0, 0, std::trunc(barSize.width), std::trunc(barSize.height)));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::blackColor());
    label->setText(std::move(text));
    label->setFont(ui::Font::named("HelveticaNeue", 26));
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}
