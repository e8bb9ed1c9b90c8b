#include "online/OnlineScores.h"

OnlineScores::OnlineScores() = default;
OnlineScores::~OnlineScores() = default;
void OnlineScores::Update() {}
