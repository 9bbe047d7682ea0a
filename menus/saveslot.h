// Save-slot files: for now the save folder, under the user's documents folder.
#pragma once
#include <cstdint>

// Builds the save folder into out (260 bytes): documents\Vesk\<edition> (created), or with
// firstEdition the first edition's folder beside it (only read, never created). Shell folder 5 is
// the documents folder. A path that does not fit leaves out empty.
void GetSaveFolder(int32_t shellFolder, char* out, int32_t firstEdition);
