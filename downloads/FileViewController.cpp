/*
 * Offers one name for editing and passes the result to FolderRename. The constructor turns the
 * name into the single record that the table reads, create() adds the Done button, and
 * saveFileAttributes() takes the edited text straight from the cell. The record is not updated by
 * typing, so the text field alone holds the edit until Done.
 */
#include "downloads/FileViewController.h"

#include "downloads/DlMan.h"
#include "downloads/FolderRename.h"
#include "platform/core/Url.h"
#include "platform/kit/TextFieldCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

FileViewController::FileViewController(ui::TableViewStyle style, std::string file)
    : TableViewController(style), file_(std::move(file)) {
    core::Dictionary record;
    record.set("desc", core::Value("File Name"));
    record.set("value", core::Value(core::Url::lastPathComponent(file_)));
    fileAttributes_.push_back(std::move(record));
}

std::shared_ptr<FileViewController> FileViewController::create(ui::TableViewStyle style, std::string file) {
    auto controller = std::make_shared<FileViewController>(style, std::move(file));
    // Done stands where the back button would; the screen has no title.
    auto done = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done);
    // The button is set up here and not in the constructor because its target needs the shared_ptr
    // that make_shared has just returned.
    done->setTarget(controller, &FileViewController::saveFileAttributes);
    controller->navigationItem()->setLeftBarButtonItem(done);
    return controller;
}

void FileViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::patternImageNamed("BackgroundPattern.png"));
}

bool FileViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::Portrait;
}

int FileViewController::numberOfRowsInSection(ui::TableView&, int) { return int(fileAttributes_.size()); }

std::shared_ptr<ui::TableViewCell> FileViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // A new cell every time: the one row keeps what the user typed in its own field.
    auto cell = kit::TextFieldCell::create(ui::TableViewCell::Style::Subtitle, "Cell");
    const auto& field = cell->textField();
    field->setText(fileAttributes_[std::size_t(indexPath.row)]["value"].text());
    field->setClearButtonMode(ui::TextField::ViewMode::Always);
    return cell;
}

void FileViewController::saveFileAttributes() {
    // Popping may drop the navigation stack's reference to this screen, so a local one holds it
    // until the method ends.
    auto keepAlive = shared_from_this();
    // A null cell, or one of another type, gives null here; then nothing is renamed but the screen
    // still closes.
    auto cell = std::dynamic_pointer_cast<kit::TextFieldCell>(tableView()->cellForRowAtIndexPath({0, 0}));
    if (cell) {
        const std::string name = cell->textField()->text();
        // The current folder as the downloads screen has it now; a failed move changes nothing.
        if (name != file_) FolderRename::move(DlMan::sharedInstance()->saveTo(), file_, name);
    }
    // The result of the move is not looked at, so the screen closes whether or not the item took
    // its new name.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}
