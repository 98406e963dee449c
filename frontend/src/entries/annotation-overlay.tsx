import { AnnotationOverlayPage } from '../annotation/overlay/AnnotationOverlayPage';
import { mountPage } from './mount';

mountPage(<AnnotationOverlayPage />, { showWindow: false });
