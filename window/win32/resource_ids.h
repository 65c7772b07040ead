// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of the window program's resources, shared by its resource
// script and its code: plain macros, which the resource compiler reads too.
#ifndef ORDNERPACK_WINDOW_WIN32_RESOURCE_IDS_H
#define ORDNERPACK_WINDOW_WIN32_RESOURCE_IDS_H

#define ORDNERPACK_PROGRAM_ICON 1
#define ORDNERPACK_FOLDER_ICON 2
#define ORDNERPACK_LOGO_BITMAP 3

#endif
