// A workspace that records what the shell hands to the desktop (addresses for the user's applications, files to
// show in the file manager) instead of handing it on, for the flow tests and the window tests alike.
#pragma once

#include <string>
#include <vector>

#include "plattform/plattform.h"

namespace wh::test {

class TestArbeitsplatz final : public plattform::Arbeitsplatz {
public:
    // What urlOeffnen answers.
    bool urlOeffnenGelingt = true;

    std::vector<std::string> geoeffneteUrls;
    std::vector<std::string> gezeigteDateien;

    bool urlOeffnen(const std::string& url) override {
        geoeffneteUrls.push_back(url);
        return urlOeffnenGelingt;
    }
    void dateiZeigen(const std::string& pfad) override { gezeigteDateien.push_back(pfad); }
};

}  // namespace wh::test
