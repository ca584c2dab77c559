#include "catalogue/VQFavViewController.h"

VQFavViewController::VQFavViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {
    setTitle("Favorites");
}
