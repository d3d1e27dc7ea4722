#pragma once
// The basic parameters as last saved: the newer of the two files by their
// save counter, each file checked as JSON by jq.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/CSaveParam.h"

inline nlohmann::json savedBasicParams()
{
    nlohmann::json newest;
    for (const std::string& path :
         {CSaveParam::getInstance()->getParamPath(), CSaveParam::getInstance()->getParamPathBackup()}) {
        std::ifstream in(path);
        if (!in) {
            continue;
        }
        EXPECT_EQ(std::system(("jq -e . '" + path + "' >/dev/null").c_str()), 0) << path;
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (newest.is_null() || doc["countfile"]["count_num"] > newest["countfile"]["count_num"]) {
            newest = doc;
        }
    }
    return newest;
}
