/*
 * Stores nothing: every operation ignores its argument and reports success.
 */
#include "game/kesPC.h"

bool kesPC::Init(const char*) { return true; }

bool kesPC::Save(Saver*) { return true; }

bool kesPC::Load(Saver*) { return true; }

ProfileCommon* NewKesPC() { return new kesPC(); }
