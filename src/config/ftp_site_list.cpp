/*
 * Models the FTP page's site list as a single server string: the list has one entry when the
 * string is non-empty and none otherwise. Add, Edit and Delete therefore come down to setting or
 * clearing that string after checking the list's state.
 */
#include "config/ftp_site_list.h"

#include "config/page_rules.h"
#include "resources/string_ids.h"

namespace travik::config {
namespace {

// Add and Edit share this check: a server of 1 to kFtpServerMax characters.
bool Acceptable(const std::string& server) {
    return !server.empty() && server.size() <= kFtpServerMax;
}

}  // namespace

FtpSiteList::FtpSiteList(std::string server) : server_(std::move(server)) {}

bool FtpSiteList::Selected(std::optional<std::size_t> selected) const {
    // With at most one entry, only index 0 counts as a selection.
    return selected && *selected < size();
}

std::uint32_t FtpSiteList::Add(const std::string& server) {
    // Refused while a server is listed, because the list holds only one site.
    if (size() > 0 || !Acceptable(server)) {
        return msg::kAddFtpSiteFailed;
    }
    server_ = server;
    return 0;
}

std::uint32_t FtpSiteList::Edit(std::optional<std::size_t> selected, const std::string& server) {
    if (size() == 0) {
        return msg::kNothingToEdit;
    }
    if (!Selected(selected)) {
        return msg::kSelectItem;
    }
    if (!Acceptable(server)) {
        return msg::kEditFtpSiteFailed;
    }
    server_ = server;
    return 0;
}

std::uint32_t FtpSiteList::Delete(std::optional<std::size_t> selected) {
    if (size() == 0) {
        return msg::kNothingToDelete;
    }
    if (!Selected(selected)) {
        return msg::kSelectItem;
    }
    // Clearing the string is what empties the list.
    server_.clear();
    return 0;
}

}  // namespace travik::config
