#pragma once
// Settings: the addresses the editor opens (the about box's links and
// donation button, the help menu's web-site item). The maker's host is the
// one the VST3 factory reports.

inline constexpr const char* kMakerWebSiteURL = "http://www.orvane.com/?lang=en";
inline constexpr const char* kMakerDonationURL = "http://www.orvane.com/donation/?lang=en";
inline constexpr const char* kMakerSocialURL = "https://www.facebook.com/orvane";
