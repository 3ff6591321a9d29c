/*
 * Holds the current editor in a plain process-wide pointer that is not deleted here, so its owner
 * must call set_instance(nullptr) before destroying it. Removing a holder that is not listed
 * changes nothing.
 */
#include "talvo/kiln/properties/KilnVisualHoldersManager.h"

namespace talvo::kiln {

namespace {

KilnVisualHoldersManager* editor_instance = nullptr;

}  // namespace

KilnVisualHoldersManager* KilnVisualHoldersManager::instance() { return editor_instance; }

void KilnVisualHoldersManager::set_instance(KilnVisualHoldersManager* editor) {
  editor_instance = editor;
}

bool KilnVisualHoldersManager::is_shown() { return false; }

void KilnVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) {
  holders_.remove(holder);
  holders_.push_back(holder);
}

void KilnVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) {
  holders_.remove(holder);
}

}  // namespace talvo::kiln
