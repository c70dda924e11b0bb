// What nearly every test unit reads: the game's shared headers, the test framework and the JSON
// library the fixtures write data with. Compiled once for all the test programs.
#pragma once
#include "Pch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
