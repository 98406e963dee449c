export { createScreenAnnotation } from './screenAnnotation';
