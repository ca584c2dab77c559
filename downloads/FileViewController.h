#pragma once

#include "platform/core/Dictionary.h"
#include "platform/ui/TableViewController.h"

#include <memory>
#include <string>
#include <vector>

// The screen on which a listed file or folder takes a new name: a table of one row holding a text field with
// the name, and Done in the back button's place, which moves the item to the edited name in the downloads
// screen's current folder (only when the name changed) and returns to the downloads screen.
class FileViewController : public ui::TableViewController {
public:
    // `file`: the item's name relative to the downloads screen's current folder.
    FileViewController(ui::TableViewStyle style, std::string file);
    static std::shared_ptr<FileViewController> create(ui::TableViewStyle style, std::string file);
    std::string_view className() const override { return "FileViewController"; }

    const std::string& file() const { return file_; }
    // The rows: one record, {"desc": "File Name", "value": the name's last path component}.
    const std::vector<core::Dictionary>& fileAttributes() const { return fileAttributes_; }

    // Done's action.
    void saveFileAttributes();

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    std::string file_;
    std::vector<core::Dictionary> fileAttributes_;
};
