// SPDX-License-Identifier: GPL-3.0-or-later
// <windows.h> for the window and its services, without winbase.h's macro
// Yield(), a leftover of 16-bit Windows that would rename Progress::Yield.
#pragma once

#include <windows.h>

#undef Yield
