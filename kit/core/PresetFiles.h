#pragma once
// Program (.fxp) and bank (.fxb) files in the VST 2 fx-store format.
//
// Header fields are big-endian 32-bit values; four-character codes are stored
// as their characters in order (a file starts with "CcnK"). The plug-in
// writes the chunk form: a program file carries a program chunk (chunk header
// + state chunk), a bank file a bank chunk (chunk header + preset list). The
// loaders also read the parameter form ('FxCk' programs, 'FxBk' banks of
// 'FxCk' records), whose values are normalised float32s.
//
// Loading is all or nothing: a file that is refused (wrong magic, another
// plug-in, an unknown form or version, a chunk or program record that does not
// read completely) returns false and leaves the plug-in's live state, its
// presets and the current preset as they were. A parameter-form program that
// holds fewer values than the plug-in has parameters is not refused: the
// values it holds are set.
//
// Paths are zero-terminated UTF-8 strings, opened with OpenFileUTF8
// (FileUTF8.h), so any file name works on Windows.
//
// Threading: the caller's thread (the editor's UI thread); no locks.

#include "kit/core/IByteChunk.h"

namespace kit {

class IPluginBase;

// Writes the live state under the current preset's name. False for an empty
// path, a file that cannot be created or a failed write.
bool SaveProgramFile(IPluginBase& plug, const char* path);
// Writes every preset record as stored (the live state is not captured first).
bool SaveBankFile(IPluginBase& plug, const char* path);
// Applies a program file to the live plug-in and stores it, with the file's
// program name, into the current preset.
bool LoadProgramFile(IPluginBase& plug, const char* path);
// Replaces the preset records from a bank file and applies the current preset
// again (the file's current program is used only by the parameter form).
bool LoadBankFile(IPluginBase& plug, const char* path);

// The loaders on a file's bytes already in memory.
bool LoadProgramFileData(IPluginBase& plug, const IByteChunk& file);
bool LoadBankFileData(IPluginBase& plug, const IByteChunk& file);

}  // namespace kit
