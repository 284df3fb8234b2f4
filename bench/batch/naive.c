/* Forward intersection as a user would write it in an afternoon: each line read
   with sscanf, the point computed in double with the C library's atan2, sin and
   cos, written with printf. The yardstick for the batch program's speed.

   usage: naive < ROWS > POINTS      (rows "nr xa ya xb yb alpha beta", grads) */
#include <math.h>
#include <stdio.h>

int main(void) {
  const double radiansPerGrad = 3.14159265358979323846 / 200;
  char line[512], nr[64];
  double xa, ya, xb, yb, alpha, beta;
  while (fgets(line, sizeof line, stdin)) {
    if (sscanf(line, "%63s %lf %lf %lf %lf %lf %lf", nr, &xa, &ya, &xb, &yb, &alpha, &beta) != 7)
      continue;
    /* Law of sines for AP, then polar from A along the bearing A->B turned by alpha. */
    const double bearingAB = atan2(yb - ya, xb - xa);
    const double ab = sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya));
    const double ap = ab * sin(beta * radiansPerGrad) / sin((alpha + beta) * radiansPerGrad);
    const double bearingAP = bearingAB + alpha * radiansPerGrad;
    printf("%s %.3f %.3f\n", nr, xa + ap * cos(bearingAP), ya + ap * sin(bearingAP));
  }
  return 0;
}
