#include "catalogue/JXViewController.h"

#include "app/Settings.h"

JXViewController::JXViewController(std::string nibName)
    : ui::ViewController(std::move(nibName)), sourceURL_(Settings::current().catalogueBaseURL + kMainFeedPath) {
    setTitle("Tovix");
}

JXViewController::JXViewController(std::string nibName, std::string sourceURL)
    : ui::ViewController(std::move(nibName)), sourceURL_(std::move(sourceURL)) {}
