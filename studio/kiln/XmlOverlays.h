#pragma once

// The process-wide overlay registries of both XML document models: for each
// document path, the overlay files merged into it when it loads.

#include <string>
#include <vector>

namespace talvo::kiln::detail {

enum class OverlayKind { node_tree, pugi };

// Document paths are kept in the form the model looks them up in: with "\"
// for the node tree, with "/" for pugixml documents.
std::string overlay_key(OverlayKind kind, const std::string& document_path);
void add_overlay(OverlayKind kind, const std::string& document_path,
                 const std::string& overlay_path);
std::vector<std::string> overlays_of(OverlayKind kind, const std::string& document_path);
void clear_all_overlays();

}  // namespace talvo::kiln::detail
