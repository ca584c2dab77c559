/*
 * Feeds a table under test from plain fields and writes down what the table asks and reports. One
 * object is data source and delegate at once, so a test shapes rows, titles, heights and editing
 * styles in one place. The fields are read when the table calls, so a test sets them first and
 * then reloads the table. User actions go to the test's log, requests for cells to a list of their
 * own.
 */
#pragma once

// A recording data source and delegate for the table tests.

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <map>
#include <string>
#include <vector>

namespace tabletest {

inline std::string name(ui::IndexPath p) { return std::to_string(p.section) + "-" + std::to_string(p.row); }

// Sections of rows titled "S-R"; logs the calls that tell of the user's doings, and every cell asked for.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Rows(std::vector<std::string>& log) : log_(log) {}

    std::vector<int> rows{3};
    // May be shorter than rows: a section past its end has no title, just like one that holds
    // nullopt.
    std::vector<std::optional<std::string>> titles;
    std::map<ui::IndexPath, float> heights;
    std::map<ui::IndexPath, ui::TableViewCellEditingStyle> editingStyles;
    ui::TableViewCell::AccessoryType accessory = ui::TableViewCell::AccessoryType::None;
    std::vector<ui::IndexPath> asked;  // every cellForRowAtIndexPath, in order
    int cellsMade = 0;

    int numberOfSectionsInTableView(ui::TableView&) override { return int(rows.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override { return rows[std::size_t(section)]; }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override {
        return std::size_t(section) < titles.size() ? titles[std::size_t(section)] : std::nullopt;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath p) override {
        asked.push_back(p);
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        // Only an empty reuse queue makes a new cell, so cellsMade shows how well cells are
        // reused. A reused cell may still show its former row, so text and accessory are set on
        // both paths.
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, "Cell");
            ++cellsMade;
        }
        cell->textLabel()->setText(name(p));
        cell->setAccessoryType(accessory);
        return cell;
    }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath p) override {
        log_.push_back(std::string(style == ui::TableViewCellEditingStyle::Delete ? "delete " : "edit ") + name(p));
        // The count must drop before the reload, which reads it again. Titles come from the
        // position, so after deleting 0-1 of three rows the table shows 0-0 and 0-1.
        --rows[std::size_t(p.section)];
        table.reloadData();
    }
    std::optional<float> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath p) override {
        auto it = heights.find(p);
        return it == heights.end() ? std::nullopt : std::optional<float>(it->second);
    }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath p) override { log_.push_back("select " + name(p)); }
    void accessoryButtonTappedForRowWithIndexPath(ui::TableView&, ui::IndexPath p) override {
        log_.push_back("accessory " + name(p));
    }
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath p) override {
        auto it = editingStyles.find(p);
        // Rows are deletable unless a test says otherwise.
        return it == editingStyles.end() ? ui::TableViewCellEditingStyle::Delete : it->second;
    }

private:
    std::vector<std::string>& log_;
};

}  // namespace tabletest
