// The pack's Huffman decoding as its format describes it, one bit at a time
// over the code tree: the reference the storage's table-driven decoder is
// checked against, by the pack tests and by the pack fuzz target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Storage.h"

namespace testpack {

// Bits from the least significant of each byte; a leaf gives its symbol
// when the next bit is taken or when the count ends on it; a code cut off
// by the end gives nothing.
inline std::string OracleDecode(const file::HuffmanNode& root, const std::uint8_t* bytes,
                                std::uint32_t bitCount) {
  std::string out;
  const file::HuffmanNode* node = &root;
  for (std::uint32_t i = 0; i < bitCount; ++i) {
    if (node->IsLeaf()) {
      out += static_cast<char>(node->symbol);
      node = &root;
    }
    const bool one = (bytes[i / 8] >> (i % 8)) & 1;
    node = one ? node->right : node->left;
  }
  if (node->IsLeaf()) out += static_cast<char>(node->symbol);
  return out;
}

// A code tree from its pre-order bytes in the pack's form (3 then both
// subtrees, 0 and a symbol for a leaf, other flags alone a leaf of 0); null
// unless they make exactly one whole tree with both children at every inner
// node.
inline std::unique_ptr<file::HuffmanNode> TreeFrom(const std::string& preorder) {
  std::size_t at = 0;
  bool whole = true;
  // Depth first with an explicit stack: trees may be 256 levels deep.
  auto root = std::make_unique<file::HuffmanNode>();
  std::vector<file::HuffmanNode*> pending{root.get()};
  while (!pending.empty() && whole) {
    file::HuffmanNode* node = pending.back();
    pending.pop_back();
    if (at >= preorder.size()) {
      whole = false;
      break;
    }
    const unsigned flags = static_cast<unsigned char>(preorder[at++]);
    if ((flags & 3) == 3) {
      node->left = new file::HuffmanNode();
      node->right = new file::HuffmanNode();
      pending.push_back(node->right);
      pending.push_back(node->left);
    } else if (flags & 3) {
      whole = false;
    } else if (flags == 0) {
      if (at >= preorder.size())
        whole = false;
      else
        node->symbol = static_cast<std::uint8_t>(preorder[at++]);
    }
  }
  if (!whole || at != preorder.size() || root->IsLeaf()) return nullptr;
  return root;
}

}  // namespace testpack
