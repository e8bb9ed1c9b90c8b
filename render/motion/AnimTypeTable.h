// The track type names of the spline files and the factory of each kind;
// the table ends with an entry of an empty name and no factory.
#pragma once

class Animation;
class IElementLoad;

struct AnimTypeEntry {
  const char* name;
  // Reads what the kind takes from the Spline element.
  Animation* (*create)(IElementLoad* spline);
};

extern const AnimTypeEntry AnimTypeTable[];

// The entry whose name equals the type exactly, or null.
const AnimTypeEntry* FindAnimType(const char* type);
