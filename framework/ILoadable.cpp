/*
 * Gives loaders empty defaults, so that only Load must be overridden.
 */
#include "framework/ILoadable.h"

ILoadable::~ILoadable() = default;

void ILoadable::End(IData*) {}

void ILoadable::AddChild(IData*) {}
