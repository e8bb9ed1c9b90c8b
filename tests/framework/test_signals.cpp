// Signals: calling order, moving and self-disconnecting listeners, the
// table growing with every listener kept, and teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/SignalManager.h"

namespace {

// All listeners of a test write to one log, so its order is the order of the calls. The pointer is
// not owned, and the vector must outlive the listener.
struct Listener {
  Listener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>* log;
  SignalConnection conn;
  SignalValue last = 0;
  bool disconnectSelf = false;
  // The name is logged before the disconnect, so a listener that removes itself still shows in the
  // log for that emission.
  void OnValue(SignalValue v) {
    last = v;
    log->push_back(name);
    if (disconnectSelf) conn.Disconnect();
  }
  void OnBool(bool b) { log->push_back(name + (b ? ":true" : ":false")); }
  void OnPointer(Listener* p) { log->push_back(name + "<-" + p->name); }
};

class SignalTest : public ::testing::Test {
 protected:
  // Local listeners of a test body are destroyed before this runs, so the manager normally goes
  // after its listeners. Destroying it here gives the next test a table of the starting size.
  void TearDown() override { SingletonDestroyList::GetOrCreate()->DestroyAll(); }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(SignalTest, NewestListenerIsCalledFirst) {
  Listener a("A", &log), b{"B", &log}, c{"C", &log};
  Signal* s = GetSignal(5);
  a.conn.Connect(s, &Listener::OnValue, &a);
  b.conn.Connect(s, &Listener::OnValue, &b);
  c.conn.Connect(s, &Listener::OnValue, &c);
  (*s)(42);
  EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
  // A is called last, so 42 here shows that the value passes unchanged along the whole list.
  EXPECT_EQ(a.last, 42u);
}

TEST_F(SignalTest, ValuesReachListenersInTheirOwnTypes) {
  Listener a("A", &log), b{"B", &log};
  a.conn.Connect(GetSignal(12), &Listener::OnBool, &a);
  b.conn.Connect(GetSignal(2), &Listener::OnPointer, &b);
  (*GetSignal(12))(true);
  (*GetSignal(12))(false);
  (*GetSignal(2))(&a);
  EXPECT_EQ(log, (std::vector<std::string>{"A:true", "A:false", "B<-A"}));
}

TEST_F(SignalTest, ConnectingAgainMovesTheNode) {
  Listener a("A", &log), b{"B", &log};
  a.conn.Connect(GetSignal(5), &Listener::OnValue, &a);
  b.conn.Connect(GetSignal(5), &Listener::OnValue, &b);
  // One connection holds one place only: joining signal 6 takes A off signal 5, which is left with
  // B alone.
  a.conn.Connect(GetSignal(6), &Listener::OnValue, &a);
  (*GetSignal(5))(1);
  EXPECT_EQ(log, (std::vector<std::string>{"B"}));
  log.clear();
  (*GetSignal(6))(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  // Again to the same signal: to the front, called once.
  log.clear();
  // B goes in front of A, making the order B, A. Connecting A again then lifts it from the back to
  // the front, which gives A, B with no second A.
  b.conn.Connect(GetSignal(6), &Listener::OnValue, &b);
  a.conn.Connect(GetSignal(6), &Listener::OnValue, &a);
  (*GetSignal(6))(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
}

// Order of calls is C, B, A. B leaves during its own call and the emission ends there, so A misses
// that value. The next emission finds C and A.
TEST_F(SignalTest, SelfDisconnectEndsThatEmission) {
  Listener a("A", &log), b{"B", &log}, c{"C", &log};
  Signal* s = GetSignal(7);
  a.conn.Connect(s, &Listener::OnValue, &a);
  b.conn.Connect(s, &Listener::OnValue, &b);
  c.conn.Connect(s, &Listener::OnValue, &c);
  b.disconnectSelf = true;
  (*s)(1);
  EXPECT_EQ(log, (std::vector<std::string>{"C", "B"}));
  log.clear();
  (*s)(1);
  EXPECT_EQ(log, (std::vector<std::string>{"C", "A"}));
}

TEST_F(SignalTest, GrowingTheTableKeepsEveryListener) {
  SignalManager* m = SignalManager::Instance();
  // Valid ids run from 0 to 18. The first id past the end and the largest unsigned value must both
  // give null.
  EXPECT_EQ(m->GetCount(), 19u);
  EXPECT_EQ(m->GetSignal(19), nullptr);
  EXPECT_EQ(m->GetSignal(static_cast<unsigned>(-1)), nullptr);
  // Many listeners on many signals, then growth well past any reserve.
  std::vector<std::unique_ptr<Listener>> ls;
  for (unsigned id = 0; id < 19; ++id) {
    // Each listener has its own allocation because Connect is given its address, which must stay
    // the same while the vector grows.
    ls.push_back(std::make_unique<Listener>(std::to_string(id), &log));
    ls.back()->conn.Connect(m->GetSignal(id), &Listener::OnValue, ls.back().get());
  }
  // Two more signals make 21, so id 20 is the last valid one and 21 is still refused.
  ASSERT_TRUE(m->AddSignals(2));
  ASSERT_NE(m->GetSignal(20), nullptr);
  EXPECT_EQ(m->GetSignal(21), nullptr);
  ASSERT_TRUE(m->AddSignals(1000));
  // Each old signal must reach exactly its own listener, so a lost, doubled or swapped list would
  // show.
  for (unsigned id = 0; id < 19; ++id) {
    log.clear();
    (*m->GetSignal(id))(id);
    EXPECT_EQ(log, (std::vector<std::string>{std::to_string(id)}));
  }
  // Disconnecting the first listener still fixes up its head correctly.
  ls[5]->conn.Disconnect();
  log.clear();
  (*m->GetSignal(5))(0);
  EXPECT_TRUE(log.empty());
}

TEST_F(SignalTest, DestroyingTheManagerLeavesListenersDisconnected) {
  auto a = std::make_unique<Listener>("A", &log);
  a->conn.Connect(GetSignal(3), &Listener::OnValue, a.get());
  EXPECT_TRUE(a->conn.IsConnected());
  // Here the manager goes first, the reverse of the other tests, so it has to detach a listener
  // that is still alive.
  Singleton<SignalManager>::Destroy();
  EXPECT_FALSE(a->conn.IsConnected());
  a.reset();  // touches nothing that is gone
}
