#include "render/Model.h"

Model::~Model() = default;
