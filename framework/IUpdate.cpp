/*
 * Adds the object to the application's updates or removes it; without an application nothing
 * happens.
 */
#include "framework/IUpdate.h"

#include "framework/Application.h"

void IUpdate::Register() {
  if (Application* app = GetApp()) app->AddUpdate(this);
}

void IUpdate::Unregister() {
  if (Application* app = GetApp()) app->RemoveUpdate(this);
}
