#pragma once
// An assertion for failures that must name the file they are about.

#include <gtest/gtest.h>

#include <string>

#include "util/errors.h"

// Asserts that `statement` throws IoError whose message names `fileName`.
#define EXPECT_IO_ERROR_NAMING(statement, fileName)                                   \
  do {                                                                                \
    try {                                                                             \
      statement;                                                                      \
      ADD_FAILURE() << "no IoError from " #statement;                                 \
    } catch (const ::quillarno::IoError& e) {                                         \
      EXPECT_NE(std::string(e.what()).find(fileName), std::string::npos) << e.what(); \
    }                                                                                 \
  } while (false)
